#include "oa12_shape_output.h"

namespace {

// Drawing-record number of each preset id, 1 to 187 in order. The eight
// presets drawn as primitives carry the primitive's record number.
constexpr uint16_t kPresetRecords[OA12_KIND_PRESET_LAST] = {
    890,   // 1 accentBorderCallout1
    894,   // 2 accentBorderCallout2
    898,   // 3 accentBorderCallout3
    888,   // 4 accentCallout1
    892,   // 5 accentCallout2
    896,   // 6 accentCallout3
    928,   // 7 actionButtonBackPrevious
    930,   // 8 actionButtonBeginning
    939,   // 9 actionButtonBlank
    936,   // 10 actionButtonDocument
    931,   // 11 actionButtonEnd
    929,   // 12 actionButtonForwardNext
    938,   // 13 actionButtonHelp
    932,   // 14 actionButtonHome
    933,   // 15 actionButtonInformation
    935,   // 16 actionButtonMovie
    934,   // 17 actionButtonReturn
    937,   // 18 actionButtonSound
    800,   // 19 arc (primitive)
    954,   // 20 bentArrow
    942,   // 21 bentConnector2
    876,   // 22 bentConnector3
    943,   // 23 bentConnector4
    944,   // 24 bentConnector5
    842,   // 25 bentUpArrow
    866,   // 26 bevel
    946,   // 27 blockArc
    889,   // 28 borderCallout1
    893,   // 29 borderCallout2
    897,   // 30 borderCallout3
    872,   // 31 bracePair
    875,   // 32 bracketPair
    887,   // 33 callout1
    891,   // 34 callout2
    895,   // 35 callout3
    950,   // 36 can
    990,   // 37 chartPlus
    991,   // 38 chartStar
    992,   // 39 chartX
    846,   // 40 chevron
    947,   // 41 chord
    919,   // 42 circularArrow
    921,   // 43 cloud
    902,   // 44 cloudCallout
    830,   // 45 corner
    993,   // 46 cornerTabs
    865,   // 47 cube
    877,   // 48 curvedConnector2
    878,   // 49 curvedConnector3
    879,   // 50 curvedConnector4
    880,   // 51 curvedConnector5
    908,   // 52 curvedDownArrow
    906,   // 53 curvedLeftArrow
    905,   // 54 curvedRightArrow
    907,   // 55 curvedUpArrow
    827,   // 56 decagon
    831,   // 57 diagStripe
    822,   // 58 diamond
    828,   // 59 dodecagon
    910,   // 60 donut
    941,   // 61 doubleWave
    836,   // 62 downArrow
    882,   // 63 downArrowCallout
    771,   // 64 ellipse (primitive)
    903,   // 65 ellipseRibbon
    904,   // 66 ellipseRibbon2
    960,   // 67 flowChartAlternateProcess
    961,   // 68 flowChartCollate
    962,   // 69 flowChartConnector
    963,   // 70 flowChartDecision
    964,   // 71 flowChartDelay
    965,   // 72 flowChartDisplay
    966,   // 73 flowChartDocument
    967,   // 74 flowChartExtract
    968,   // 75 flowChartInputOutput
    969,   // 76 flowChartInternalStorage
    970,   // 77 flowChartMagneticDisk
    971,   // 78 flowChartMagneticDrum
    972,   // 79 flowChartMagneticTape
    973,   // 80 flowChartManualInput
    974,   // 81 flowChartManualOperation
    975,   // 82 flowChartMerge
    976,   // 83 flowChartMultidocument
    977,   // 84 flowChartOfflineStorage
    978,   // 85 flowChartOffpageConnector
    979,   // 86 flowChartOnlineStorage
    980,   // 87 flowChartOr
    981,   // 88 flowChartPredefinedProcess
    982,   // 89 flowChartPreparation
    983,   // 90 flowChartProcess
    984,   // 91 flowChartPunchedCard
    985,   // 92 flowChartPunchedTape
    986,   // 93 flowChartSort
    987,   // 94 flowChartSummingJunction
    988,   // 95 flowChartTerminator
    867,   // 96 foldedCorner
    909,   // 97 frame
    994,   // 98 funnel
    995,   // 99 gear6
    996,   // 100 gear9
    829,   // 101 halfFrame
    951,   // 102 heart
    825,   // 103 heptagon
    824,   // 104 hexagon
    845,   // 105 homePlate
    956,   // 106 horizontalScroll
    868,   // 107 irregularSeal1
    869,   // 108 irregularSeal2
    834,   // 109 leftArrow
    883,   // 110 leftArrowCallout
    870,   // 111 leftBrace
    873,   // 112 leftBracket
    997,   // 113 leftCircularArrow
    837,   // 114 leftRightArrow
    885,   // 115 leftRightArrowCallout
    998,   // 116 leftRightCircularArrow
    999,   // 117 leftRightRibbon
    840,   // 118 leftRightUpArrow
    841,   // 119 leftUpArrow
    864,   // 120 lightningBolt
    773,   // 121 line (primitive)
    773,   // 122 lineInv (primitive)
    850,   // 123 mathDivide
    851,   // 124 mathEqual
    848,   // 125 mathMinus
    849,   // 126 mathMultiply
    852,   // 127 mathNotEqual
    847,   // 128 mathPlus
    945,   // 129 moon
    911,   // 130 noSmoking
    1001,  // 131 nonIsoscelesTrapezoid
    844,   // 132 notchedRightArrow
    826,   // 133 octagon
    821,   // 134 parallelogram
    823,   // 135 pentagon
    948,   // 136 pie
    774,   // 137 pieWedge (primitive)
    949,   // 138 plaque
    1002,  // 139 plaqueTabs
    832,   // 140 plus
    839,   // 141 quadArrow
    886,   // 142 quadArrowCallout
    777,   // 143 rect (primitive)
    958,   // 144 ribbon
    959,   // 145 ribbon2
    833,   // 146 rightArrow
    881,   // 147 rightArrowCallout
    871,   // 148 rightBrace
    874,   // 149 rightBracket
    918,   // 150 round1Rect
    917,   // 151 round2DiagRect
    916,   // 152 round2SameRect
    784,   // 153 roundRect (primitive)
    863,   // 154 rtTriangle
    952,   // 155 smileyFace
    914,   // 156 snip1Rect
    913,   // 157 snip2DiagRect
    912,   // 158 snip2SameRect
    915,   // 159 snipRoundRect
    1003,  // 160 squareTabs
    858,   // 161 star10
    859,   // 162 star12
    860,   // 163 star16
    861,   // 164 star24
    862,   // 165 star32
    853,   // 166 star4
    854,   // 167 star5
    855,   // 168 star6
    856,   // 169 star7
    857,   // 170 star8
    773,   // 171 straightConnector1 (primitive)
    843,   // 172 stripedRightArrow
    955,   // 173 sun
    1004,  // 174 swooshArrow
    953,   // 175 teardrop
    820,   // 176 trapezoid
    819,   // 177 triangle
    835,   // 178 upArrow
    884,   // 179 upArrowCallout
    838,   // 180 upDownArrow
    1005,  // 181 upDownArrowCallout
    920,   // 182 uturnArrow
    957,   // 183 verticalScroll
    940,   // 184 wave
    899,   // 185 wedgeEllipseCallout
    900,   // 186 wedgeRectCallout
    901,   // 187 wedgeRoundRectCallout
};

}  // namespace

uint32_t oa12PresetRecordNumber(uint32_t presetId) {
  if (presetId < OA12_KIND_PRESET_FIRST || presetId > OA12_KIND_PRESET_LAST) return 0;
  return kPresetRecords[presetId - 1];
}
