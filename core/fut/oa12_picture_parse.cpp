// Pictures (pic:pic and its kin in chart drawings and the main namespace) and
// the media reference of a:videoFile. Neither reads image or media bytes: a
// part of the package is kept as its byte range in the package stream.
#include <cstring>

#include "o12.h"
#include "oa12_attr.h"
#include "oa12_context.h"
#include "oa12_fill.h"
#include "oa12_frame.h"
#include "oa12_parse.h"
#include "oa12_parse_ids.h"
#include "oa12_parse_loop.h"
#include "oa12_style.h"
#include "oa12_steps.h"
#include "pkg.h"

namespace {

constexpr uint32_t kPicGroups =
    Oa12GroupBit(kOa12GroupPicture) | Oa12GroupBit(kOa12GroupChartDrawing) | Oa12GroupBit(kOa12GroupMain);

// The three namespace groups share one tag id, so the id and the group must both match.
// Oa12ParsePIC passes this test to Oa12ReadElement to say which element it is reading.
bool IsPic(const XmlTagRecord &tag) { return tag.elementId == kOa12TagPic && Oa12InGroups(kPicGroups, tag.namespaceGroup); }

// The first lambda names the container, the second handles the tags inside it. Only cNvPr is
// parsed, straight into the shape; other children are skipped.
int16_t ReadNvPicPr(UTXMLReader *reader, Oa12Shape *shape, Oa12Context *context) {
  return Oa12ReadElement(
      reader, &context->tagStack,
      [](const XmlTagRecord &tag) {
        return tag.elementId == kOa12TagNvPicPr && Oa12InGroups(kPicGroups, tag.namespaceGroup);
      },
      [&](const XmlTagRecord &tag) -> int32_t {
        return tag.elementId == kOa12TagCNvPr && Oa12InGroups(kPicGroups, tag.namespaceGroup)
                   ? Oa12ParseCNVPR(reader, shape, context)
                   : kOa12SkipChild;
      });
}

}  // namespace

// A null argument gives 15 before anything is read. Each child handler's status goes back to
// Oa12ReadElement, and children outside the three groups are skipped before their id is looked at.
extern "C" int16_t Oa12ParsePIC(UTXMLReader *reader, Oa12Shape *shape, Oa12Context *context) {
  if (reader == nullptr || shape == nullptr || context == nullptr) return 15;
  return Oa12ReadElement(reader, &context->tagStack, IsPic, [&](const XmlTagRecord &tag) -> int32_t {
    if (!Oa12InGroups(kPicGroups, tag.namespaceGroup)) return kOa12SkipChild;
    switch (tag.elementId) {
      case kOa12TagNvPicPr:
        return ReadNvPicPr(reader, shape, context);
      case kOa12TagBlipFill: {
        const int16_t status = Oa12ParseBLIPFILL(reader, &shape->pictureFill, context);
        // The flag goes up only after the fill has parsed. Oa12OutputShape sends a picture on this
        // flag alone, so a failed blipFill must not set it.
        if (status == 0) shape->shapeFlags |= OA12_SHAPE_PICTURE;
        return status;
      }
      case kOa12TagSpPr:
        return Oa12ParseSPPR(reader, shape, context);
      case kOa12TagStyle:
        return Oa12ParseSTYLE(reader, shape, context);
      default:
        return kOa12SkipChild;
    }
  });
}

bool oa12TakeRange(const IOBYTERANGE &range, uint32_t *start, uint32_t *length) {
  // The end is inclusive: a part of one byte starts and ends on the same
  // byte. Ranges the 32-bit fields cannot hold are not taken.
  if (range.start < 0 || range.end < range.start || range.end - range.start >= 0xFFFFFFFFll ||
      range.start > 0xFFFFFFFFll) {
    return false;
  }
  *start = static_cast<uint32_t>(range.start);
  *length = static_cast<uint32_t>(range.end - range.start + 1);
  return true;
}

extern "C" int16_t Oa12ParseVIDEOFILE(UTXMLReader *reader, Oa12Video *video, Oa12Context *context) {
  if (reader == nullptr || video == nullptr || context == nullptr) return 15;
  Oa12Text link;
  // A missing r:link is not an error: the call returns 0 and leaves the video record as it was.
  if (!Oa12GetAttr(reader, UTXML_GROUP_RELATIONSHIPS, "link", &link)) return 0;
  // The reader's value is terminated.
  if (context->pkgFile != nullptr) {
    IOBYTERANGE range{};
    if (PKGGetFileRange(&range, link.units, context->pkgFile) == 0) {
      if (oa12TakeRange(range, &video->rangeStart, &video->rangeLength)) {
        // A zero word is not stored and its flag stays down, so the flag tells whether rangeWord
        // was given.
        if (range.rangeWord != 0) {
          video->videoFlags |= OA12_VIDEO_RANGE_WORD;
          video->rangeWord = static_cast<uint32_t>(range.rangeWord);
        }
      } else {
        // oa12TakeRange writes nothing when it refuses a range, so the fields are cleared here
        // rather than left with older values.
        video->rangeStart = 0;
        video->rangeLength = 0;
      }
    }
  }
  // The number is taken from the link text even when there is no package or the range lookup
  // failed.
  video->linkNumber = static_cast<uint32_t>(O12wstrtol(link.units, link.length));
  if (context->pkgFile == nullptr || link.length == 0) return 0;

  PKGRelAttr rel{};
  const int16_t found = PKGGetRelAttr(&rel, link.units, context->pkgFile);
  if (found != 0) return found;
  // The old target is freed only once the lookup has succeeded, so a failed lookup leaves it in
  // place. Without this a second parse into the same record would leak it.
  FUTFreeImp(&video->targetHandle, reinterpret_cast<void **>(&video->target));
  video->linkKind = rel.external;
  // The length is zeroed before the copy and set after it, so a failed copy never leaves a length
  // without its text.
  video->targetLength = 0;
  if (Oa12CopyText({rel.targetText, rel.targetUnits}, true, &video->targetHandle, &video->target) != 0) return -102;
  video->targetLength = rel.targetUnits;
  return 0;
}

// Frees what the record holds, not the record itself, which is a member of Oa12Shape. Null is
// accepted and gives 0.
extern "C" int16_t Oa12DestroyVideo(Oa12Video *video) {
  if (video == nullptr) return 0;
  FUTFreeImp(&video->targetHandle, reinterpret_cast<void **>(&video->target));
  std::memset(video, 0, sizeof *video);
  return 0;
}
