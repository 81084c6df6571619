/* Diagrams: the record that a diagram graphic frame owns as its kind block,
 * read from the frame's colour-definition, quick-style, data-model and
 * layout-definition parts and from its cached drawing; its output (the cached
 * drawing's shapes, or the definition for the host to lay out); and the
 * repairs of known faults in cached drawings. */
#ifndef QV_OA12_DIAGRAM_H
#define QV_OA12_DIAGRAM_H

#include <stddef.h>
#include <stdint.h>

#include "oa12_context.h"
#include "oa12_records.h"
#include "ut_xml.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Texts of the diagram records: at most 47 units and a terminator. */
#define OA12_DIAGRAM_TEXT_UNITS 48
/* The cached drawing's relationship id: at most 46 units and a terminator. */
#define OA12_DIAGRAM_RELID_UNITS 48

/* Oa12DiagramRecord.flags */
#define OA12_DIAGRAM_DEFINITION 0x1u  /* all four definition parts were read */
#define OA12_DIAGRAM_PREPARED 0x2u    /* the one-time preparation before the first output is done */
#define OA12_DIAGRAM_BACKGROUND 0x4u  /* background holds a fill */
#define OA12_DIAGRAM_LAYOUT_TREE 0x8u /* the root layout node was read */
#define OA12_DIAGRAM_DRAWING 0x10u    /* drawingRelId names a drawing; after reading: it was read and has a shape */
#define OA12_DIAGRAM_OUTLINE 0x20u    /* wholeLine holds the dgm:whole outline */

/* The layout of a layout definition without a known uniqueId ("default"). */
#define OA12_DIAGRAM_LAYOUT_DEFAULT 23u

/* Oa12DiagramColorList.method */
#define OA12_DIAGRAM_METHOD_OTHER 0u
#define OA12_DIAGRAM_METHOD_CYCLE 1u
#define OA12_DIAGRAM_METHOD_REPEAT 2u
#define OA12_DIAGRAM_METHOD_SPAN 3u

/* Label flags: the references read (style labels), and the used mark. */
#define OA12_DIAGRAM_LABEL_LINE 0x1u
#define OA12_DIAGRAM_LABEL_FILL 0x2u
#define OA12_DIAGRAM_LABEL_FONT 0x4u
#define OA12_DIAGRAM_LABEL_USED 0x80000000u

/* Data-model point types (Oa12DiagramPoint.type); 0 is any other value. */
enum {
  OA12_DIAGRAM_PT_ASST = 1,
  OA12_DIAGRAM_PT_DOC = 2,
  OA12_DIAGRAM_PT_NODE = 3,
  OA12_DIAGRAM_PT_PARTRANS = 4,
  OA12_DIAGRAM_PT_PRES = 5,
  OA12_DIAGRAM_PT_SIBTRANS = 6
};

/* Connection types (Oa12DiagramConnection.type); 0 is any other value. */
#define OA12_DIAGRAM_CXN_PAROF 1u
#define OA12_DIAGRAM_CXN_PRESOF 2u

/* Model id kinds. */
#define OA12_DIAGRAM_ID_NONE 0u
#define OA12_DIAGRAM_ID_GUID 1u
#define OA12_DIAGRAM_ID_DECIMAL 2u

/* The colours of one dgm:fillClrLst or dgm:linClrLst, in document order. */
typedef struct Oa12DiagramColorList {
  int32_t count;
  uint32_t method; /* OA12_DIAGRAM_METHOD_*; span when meth is absent */
  SYSHANDLE handle;
  Oa12Color *colors;
} Oa12DiagramColorList;

/* One dgm:styleLbl of the colour-definition part. */
typedef struct Oa12DiagramColorLabel {
  uint32_t flags; /* OA12_DIAGRAM_LABEL_USED */
  uint32_t objectId;
  uint16_t name[OA12_DIAGRAM_TEXT_UNITS];
  Oa12DiagramColorList fillColors;
  Oa12DiagramColorList lineColors;
} Oa12DiagramColorLabel;

/* One dgm:styleLbl of the quick-style part. */
typedef struct Oa12DiagramStyleLabel {
  uint32_t flags; /* OA12_DIAGRAM_LABEL_* */
  uint32_t objectId;
  uint32_t textStyleId;
  uint16_t name[OA12_DIAGRAM_TEXT_UNITS];
  Oa12Line line;
  Oa12Fill fill;
  Oa12FontRef font;
} Oa12DiagramStyleLabel;

/* A data-model identifier: a braced GUID packed two digits to a byte in the
 * order written, or a decimal number kept as its text. */
typedef struct Oa12DiagramModelId {
  uint32_t kind; /* OA12_DIAGRAM_ID_* */
  uint8_t guid[16];
  uint16_t text[OA12_DIAGRAM_TEXT_UNITS];
} Oa12DiagramModelId;

/* Custom prSet attributes present (Oa12DiagramPoint.customFlags). */
#define OA12_DIAGRAM_CUST_ANG 0x1u
#define OA12_DIAGRAM_CUST_FLIPHOR 0x2u
#define OA12_DIAGRAM_CUST_FLIPVERT 0x4u
#define OA12_DIAGRAM_CUST_LINFACTNEIGHBORX 0x8u
#define OA12_DIAGRAM_CUST_LINFACTNEIGHBORY 0x10u
#define OA12_DIAGRAM_CUST_LINFACTX 0x20u
#define OA12_DIAGRAM_CUST_LINFACTY 0x40u
#define OA12_DIAGRAM_CUST_RADSCALEINC 0x80u
#define OA12_DIAGRAM_CUST_RADSCALERAD 0x100u
#define OA12_DIAGRAM_CUST_SCALEX 0x200u
#define OA12_DIAGRAM_CUST_SCALEY 0x400u
#define OA12_DIAGRAM_CUST_SZX 0x800u
#define OA12_DIAGRAM_CUST_SZY 0x1000u

/* One dgm:pt. The fields from parOfOrder to styleLabelIndex and
 * presAssocObjectId are resolved by the first definition output; reading
 * leaves them -1. */
typedef struct Oa12DiagramPoint {
  uint32_t objectId;
  uint32_t type; /* OA12_DIAGRAM_PT_* */
  int32_t parOfOrder;
  int32_t parentId;
  int32_t parTransObjectId;
  int32_t sibTransObjectId;
  int32_t colorLabelIndex;
  int32_t styleLabelIndex;
  Oa12DiagramModelId modelId;
  int32_t presAssocObjectId;
  int32_t presStyleCnt;
  int32_t presStyleIdx;
  uint16_t presStyleLbl[OA12_DIAGRAM_TEXT_UNITS];
  uint16_t presName[OA12_DIAGRAM_TEXT_UNITS];
  Oa12DiagramModelId presAssocID;
  /* The custom flags and the eleven values after them go to the host as one
   * 48-byte block. */
  uint32_t customFlags;
  int32_t custAng;
  int32_t custLinFactNeighborX;
  int32_t custLinFactNeighborY;
  int32_t custLinFactX;
  int32_t custLinFactY;
  int32_t custRadScaleInc;
  int32_t custRadScaleRad;
  int32_t custScaleX;
  int32_t custScaleY;
  int32_t custSzX;
  int32_t custSzY;
  Oa12Shape shape; /* spPr, style and text body of the point */
} Oa12DiagramPoint;

/* One dgm:cxn. */
typedef struct Oa12DiagramConnection {
  uint32_t type; /* OA12_DIAGRAM_CXN_* */
  int32_t srcOrd;
  int32_t destOrd;
  Oa12DiagramModelId srcId;
  Oa12DiagramModelId destId;
  Oa12DiagramModelId parTransId;
  Oa12DiagramModelId sibTransId;
} Oa12DiagramConnection;

/* One entry of a layout child list: the child's diagram element id and the
 * native block holding its record, unlocked between uses. */
typedef struct Oa12DiagramLayoutChild {
  uint32_t kind;
  SYSHANDLE record;
} Oa12DiagramLayoutChild;

/* Kinds of the layout child entries: the diagram element ids of the children. */
enum {
  OA12_DIAGRAM_CHILD_NONE = 0,
  OA12_DIAGRAM_CHILD_ALG = 3,
  OA12_DIAGRAM_CHILD_CHOOSE = 12,
  OA12_DIAGRAM_CHILD_CONSTRAINTS = 18,
  OA12_DIAGRAM_CHILD_ELSE = 26,
  OA12_DIAGRAM_CHILD_FOREACH = 29,
  OA12_DIAGRAM_CHILD_IF = 31,
  OA12_DIAGRAM_CHILD_LAYOUT_NODE = 35,
  OA12_DIAGRAM_CHILD_PRESOF = 41,
  OA12_DIAGRAM_CHILD_RULES = 47,
  OA12_DIAGRAM_CHILD_SHAPE = 50
};

/* Layout nodes, forEach, choose, if and else nest at most this deep; a
 * deeper tree is malformed (status 9). Real layouts nest about 11 deep. */
#define OA12_DIAGRAM_LAYOUT_DEPTH 32

/* The val flag of params, constraints, rules and ifs: a val attribute was read. */
#define OA12_DIAGRAM_VAL 0x1u
/* A constraint or rule val of "INF": the bits of a positive single-precision infinity. */
#define OA12_DIAGRAM_INFINITE 0x7F800000
/* The layout shape type of the layout connector "conn". */
#define OA12_DIAGRAM_SHAPE_CONN 0x10000u
/* Oa12DiagramLayoutShape.flags: the image's byte range came with its range word. */
#define OA12_DIAGRAM_SHAPE_RANGE_WORD 0x1u

/* The iteration attributes of forEach, if and presOf, each a list of 32-bit
 * values in the order written; an absent attribute leaves its list empty. */
typedef struct Oa12DiagramIteration {
  Oa12Array axis;          /* axis ids */
  Oa12Array ptType;        /* layout point-type ids */
  Oa12Array cnt;           /* numbers */
  Oa12Array st;            /* numbers */
  Oa12Array step;          /* numbers */
  Oa12Array hideLastTrans; /* 0 or 1 */
} Oa12DiagramIteration;

/* dgm:choose (children: its if and else branches) and dgm:else (children:
 * layout children). */
typedef struct Oa12DiagramChoose {
  uint16_t name[OA12_DIAGRAM_TEXT_UNITS];
  Oa12Array children; /* of Oa12DiagramLayoutChild */
} Oa12DiagramChoose;

typedef struct Oa12DiagramForEach {
  uint16_t name[OA12_DIAGRAM_TEXT_UNITS];
  uint16_t ref[OA12_DIAGRAM_TEXT_UNITS];
  Oa12DiagramIteration iteration;
  Oa12Array children; /* of Oa12DiagramLayoutChild */
} Oa12DiagramForEach;

/* dgm:if: the condition by its keyword ids, and the branch's children. */
typedef struct Oa12DiagramIf {
  uint16_t name[OA12_DIAGRAM_TEXT_UNITS];
  uint32_t flags; /* OA12_DIAGRAM_VAL */
  uint32_t arg;   /* variable id */
  uint32_t func;  /* function id */
  uint32_t op;    /* operator id */
  uint32_t val;   /* the value as its function and variable read it; 0 when not kept */
  Oa12DiagramIteration iteration;
  Oa12Array children; /* of Oa12DiagramLayoutChild */
} Oa12DiagramIf;

/* dgm:param of an algorithm. */
typedef struct Oa12DiagramParam {
  uint32_t type;  /* parameter id 278 to 332; 0 when absent or unknown */
  uint32_t flags; /* OA12_DIAGRAM_VAL */
  uint16_t val[OA12_DIAGRAM_TEXT_UNITS];
} Oa12DiagramParam;

/* dgm:alg. */
typedef struct Oa12DiagramAlg {
  uint32_t type;    /* algorithm id; 0 when absent or unknown */
  Oa12Array params; /* of Oa12DiagramParam */
} Oa12DiagramAlg;

/* One dgm:constr. Factors and values are ten-thousandths. forAxis and
 * refFor are the axis ids of ch, des and self. */
typedef struct Oa12DiagramConstraint {
  uint32_t flags; /* OA12_DIAGRAM_VAL */
  uint32_t forAxis;
  uint32_t op;
  uint32_t ptType;
  uint32_t refFor;
  uint32_t refPtType;
  uint32_t refType;
  uint32_t type;
  int32_t fact;
  int32_t val; /* or OA12_DIAGRAM_INFINITE */
  uint16_t forName[OA12_DIAGRAM_TEXT_UNITS];
  uint16_t refForName[OA12_DIAGRAM_TEXT_UNITS];
} Oa12DiagramConstraint;

/* One dgm:rule, in ten-thousandths as constraints. */
typedef struct Oa12DiagramRule {
  uint32_t flags; /* OA12_DIAGRAM_VAL */
  uint32_t forAxis;
  uint32_t ptType;
  uint32_t type;
  int32_t fact;
  int32_t max;
  int32_t val; /* or OA12_DIAGRAM_INFINITE */
  uint16_t forName[OA12_DIAGRAM_TEXT_UNITS];
} Oa12DiagramRule;

/* dgm:shape of a layout node. */
typedef struct Oa12DiagramLayoutShape {
  uint32_t flags;       /* OA12_DIAGRAM_SHAPE_RANGE_WORD */
  uint32_t type;        /* preset id 1 to 187, OA12_DIAGRAM_SHAPE_CONN, or 0 */
  uint32_t imageOffset; /* the r:blip part's bytes in the package stream */
  uint32_t imageLength; /* 0 without an image */
  uint32_t hideGeom;
  int32_t rot; /* tenths of a degree */
  int32_t zOrderOff;
  Oa12Array adjustValues; /* of Oa12AV */
} Oa12DiagramLayoutShape;

/* One dgm:layoutNode. The seven words from colorLabelId to hierBranch are
 * the payload of the layout node's host record. */
typedef struct Oa12DiagramLayoutNode {
  uint16_t name[OA12_DIAGRAM_TEXT_UNITS];
  uint16_t moveWith[OA12_DIAGRAM_TEXT_UNITS];
  int32_t colorLabelId;
  int32_t styleLabelId;
  uint16_t chOrder;
  uint16_t chOrderPad;
  int32_t chMax;
  int32_t chPref;
  uint32_t dir;
  uint32_t hierBranch;
  Oa12Array children; /* of Oa12DiagramLayoutChild */
} Oa12DiagramLayoutNode;

/* Oa12Group.flags */
#define OA12_GROUP_XFRM_READ 0x1u

/* One group of a cached drawing (its spTree or a grpSp), in document order.
 * A group directly inside the first spTree keeps its offset and extent in
 * twips, every other value stays in EMU. The buffers and the fill are never
 * filled by the diagram reader. */
typedef struct Oa12Group {
  uint32_t flags;
  int32_t parent; /* index of the enclosing group; -1 for the spTree */
  int32_t first;  /* index of the group's first shape; -1 for a group without one */
  int32_t last;   /* index of its last shape, nested groups' shapes included; -1 for none */
  SYSHANDLE buffers[2];
  Oa12Xfrm xfrm;
  Oa12Fill fill;
} Oa12Group;

/* The kind block of a diagram shape. After a cached drawing with a shape was
 * read, only the background, the outline, the layout id and the drawing's
 * groups and shapes are kept. */
typedef struct Oa12DiagramRecord {
  uint32_t flags; /* OA12_DIAGRAM_* */
  uint32_t objectId;
  uint32_t layoutId;       /* 1 to 96; OA12_DIAGRAM_LAYOUT_DEFAULT when not known */
  int32_t node1ColorLabel; /* index of the "node1" colour label; -1 until the first definition output */
  int32_t node1StyleLabel; /* likewise for the style labels */
  Oa12Fill background;
  Oa12Line wholeLine;
  Oa12Array points;      /* of Oa12DiagramPoint */
  Oa12Array connections; /* of Oa12DiagramConnection */
  Oa12Array colorLabels; /* of Oa12DiagramColorLabel */
  Oa12Array styleLabels; /* of Oa12DiagramStyleLabel */
  Oa12DiagramLayoutNode rootLayoutNode;
  uint16_t drawingRelId[OA12_DIAGRAM_RELID_UNITS];
  Oa12Array drawingGroups; /* of Oa12Group */
  Oa12Array drawingShapes; /* of Oa12Shape */
} Oa12DiagramRecord;

/* What the repairs of cached drawings take. */
typedef struct oa12_hack_data {
  Oa12DiagramRecord *diagram;
  uint16_t hostId;  /* the host identifier given to Oa12InitFunc */
  uint16_t changed; /* 1 once a text rotation was changed */
} oa12_hack_data;

/* ---- reading ---- */

/* Reads the parts that dgm:relIds names, with the reader standing on its
 * start tag (pushed); only its attributes are read, its content and end tag
 * are the caller's. `pkgFile` names the part the ids are relative to. 0 when
 * the diagram can be output (as its cached drawing, or as its definition);
 * otherwise the status of the last part that failed, or 9 when a part the
 * diagram needs is not named. The tag stack is left at its depth. */
int16_t Oa12ParseDiagram(UTXMLReader *reader, Oa12DiagramRecord *diagram, Oa12Context *context);
/* Frees everything the record owns; a second call finds nothing to free. */
void Oa12DestroyDiagram(Oa12DiagramRecord *diagram);

/* The part readers. Each initialises the zero-filled reader on the opened
 * part (which stays the caller's), reads with `pkgFile` pointing at the part
 * and leaves the tag stack at its depth. */
int16_t Oa12ParseDiagramDataModel(UTXMLReader *reader, Oa12DiagramRecord *diagram, PKGPart *part, Oa12Context *context);
int16_t Oa12ParseDiagramDrawing(UTXMLReader *reader, Oa12DiagramRecord *diagram, PKGPart *part, Oa12Context *context);

/* Element readers, entered on their pushed start tag, reading through its end tag. */
int16_t Oa12ParseDiagramColorList(UTXMLReader *reader, Oa12DiagramColorList *list, Oa12Context *context);
int16_t Oa12ParseDiagramWhole(UTXMLReader *reader, Oa12DiagramRecord *diagram, Oa12Context *context);
/* Fills an id from an attribute value whose length counts its terminator;
 * nothing changes without a record or value or with a length of 0. */
void Oa12ParseDiagramModelId(Oa12DiagramModelId *id, const uint16_t *value, uint32_t length);

/* ---- the layout definition ---- */

/* Readers of the layout tree under the layout definition's first
 * dgm:layoutNode. Each is entered on its element's pushed start tag, reads
 * through its end tag and returns 0 or a status; a status leaves what was
 * read in the records. A layout node resolves its styleLbl against the
 * diagram's colour and style labels and marks the labels it names used. */
int16_t Oa12ParseDiagramLayoutNode(UTXMLReader *reader, Oa12DiagramLayoutNode *node, Oa12DiagramRecord *diagram,
                                   Oa12Context *context);
int16_t Oa12ParseDiagramForEach(UTXMLReader *reader, Oa12DiagramForEach *forEach, Oa12DiagramRecord *diagram,
                                Oa12Context *context);
/* dgm:choose with its if and else branches. */
int16_t Oa12ParseDiagramChoose(UTXMLReader *reader, Oa12DiagramChoose *choose, Oa12DiagramRecord *diagram,
                               Oa12Context *context);
/* dgm:presOf: its iteration attributes; its content is skipped. */
int16_t Oa12ParseDiagramIterAttrs(UTXMLReader *reader, Oa12DiagramIteration *iteration, Oa12Context *context);
int16_t Oa12ParseDiagramAlg(UTXMLReader *reader, Oa12DiagramAlg *alg, Oa12Context *context);
/* dgm:constrLst into a list of Oa12DiagramConstraint, dgm:ruleLst into one of Oa12DiagramRule. */
int16_t Oa12ParseDiagramConstraints(UTXMLReader *reader, Oa12Array *constraints, Oa12Context *context);
int16_t Oa12ParseDiagramRules(UTXMLReader *reader, Oa12Array *rules, Oa12Context *context);
/* dgm:shape; its r:blip resolves against the context's part. */
int16_t Oa12ParseDiagramShape(UTXMLReader *reader, Oa12DiagramLayoutShape *shape, Oa12Context *context);

/* Appends an entry of `kind` to a child list with a zero-filled record of
 * the kind's own, left unlocked; an unknown kind gets kind 0 and no record.
 * 0, or 30: when the list cannot grow it stays as it was, when the record
 * cannot be allocated the entry stays without one. */
int16_t Oa12AddDiagramLayoutChild(Oa12Array *children, uint32_t kind);
/* Free a node's child list, a child list with everything under it, and one
 * value list; a second call finds nothing to free. */
void Oa12DestroyDiagramLayoutNode(Oa12DiagramLayoutNode *node);
void Oa12DestroyDiagramLayoutChildren(Oa12Array *children);
void Oa12DestroyDiagramIntList(Oa12Array *list);

/* Each frees what its list's elements own, then the list. */
void Oa12DestroyDiagramColorList(Oa12DiagramColorList *list);
void Oa12DestroyDiagramColorLabels(Oa12Array *labels);
void Oa12DestroyDiagramStyleLabels(Oa12Array *labels);
void Oa12DestroyDiagramPoints(Oa12Array *points);
void Oa12DestroyDiagramArray(Oa12Array *list);

/* ---- output ---- */

/* The kind step of a diagram shape, inside the transform group that
 * Oa12OutputShape opened and with the shape's frame in the context: a
 * diagram whose cached drawing was read with a shape goes out as that
 * drawing, one whose four definition parts were read goes out as its
 * definition for the host to lay out, any other sends nothing. The
 * context's output state, frame and current shape are as they were on
 * return; the output never suspends. */
void Oa12OutputDiagram(Oa12DiagramRecord *diagram, Oa12Context *context, HostFunctionTable *table);
/* The host objects of a diagram output as its definition. */
#define OA12_DIAGRAM_OBJECT 0x202C0010u
#define OA12_DIAGRAM_DEFINITIONS_OBJECT 0x2D0018u
#define OA12_DIAGRAM_POINT_OBJECT 0x2E0014u
#define OA12_DIAGRAM_COLOR_LABEL_OBJECT 0x300000u
#define OA12_DIAGRAM_STYLE_LABEL_OBJECT 0x310000u
#define OA12_DIAGRAM_FILL_COLORS_OBJECT 0x320008u
#define OA12_DIAGRAM_LINE_COLORS_OBJECT 0x330008u
#define OA12_DIAGRAM_PARAGRAPH_MARK_OBJECT 0x340000u
#define OA12_DIAGRAM_LAYOUT_NODE_OBJECT 0x35001Cu
#define OA12_DIAGRAM_ALG_OBJECT 0x360004u
#define OA12_DIAGRAM_CHOOSE_OBJECT 0x370000u
#define OA12_DIAGRAM_IF_OBJECT 0x380000u
#define OA12_DIAGRAM_ELSE_OBJECT 0x390000u
#define OA12_DIAGRAM_FOREACH_OBJECT 0x3A0000u
#define OA12_DIAGRAM_CONSTRAINT_OBJECT 0x3B0000u
#define OA12_DIAGRAM_RULE_OBJECT 0x3C0000u
#define OA12_DIAGRAM_PRESOF_OBJECT 0x3D0000u
#define OA12_DIAGRAM_SHAPE_OBJECT 0x3E0000u

/* The index of the first point whose model id equals `id`; -1 for a missing
 * or empty list, an id of kind none, or no match. */
int32_t Oa12FindDiagramPoint(Oa12Array *points, const Oa12DiagramModelId *id);
/* One label's fill (OA12_DIAGRAM_FILL_COLORS_OBJECT) or line colours
 * (OA12_DIAGRAM_LINE_COLORS_OBJECT) with their alphas; nothing for an empty
 * list. */
void Oa12OutputDiagramColorList(Oa12DiagramColorList *list, uint32_t code, Oa12Context *context,
                                HostFunctionTable *table);
/* A layout node with its whole subtree, and a child list's entries. */
void Oa12OutputDiagramLayoutNode(Oa12DiagramLayoutNode *node, Oa12Context *context, HostFunctionTable *table);
void Oa12OutputDiagramLayoutChildren(Oa12Array *children, Oa12Context *context, HostFunctionTable *table);
/* One 4-byte property `property` per value of the list, in order. The table
 * must be the context's copy: the host words are taken from beside it. */
void Oa12OutputDiagramIntList(Oa12Array *list, uint32_t property, HostFunctionTable *table);
/* The geometry of a layout shape or presentation point: a preset id's
 * drawing record, the layout connector's, or a custom shape's paths. The
 * table must be the context's copy. */
void Oa12OutputDiagramShapeGeometry(uint32_t id, Oa12Array *adjustValues, Oa12Shape *shape, HostFunctionTable *table);
/* The points of the data model, after the definitions object. */
void Oa12OutputDiagramDataModel(Oa12DiagramRecord *diagram, Oa12Context *context, HostFunctionTable *table);

/* Closes the drawing groups that end before shape `next` and opens those
 * that hold it; returns the new current group. The table must be the
 * context's copy: the host words are taken from beside it. */
int32_t Oa12OutputDiagramGroups(Oa12Array *groups, int32_t current, int32_t next, HostFunctionTable *table);

/* ---- repairs of cached drawings ---- */

/* Whether the diagram's layout is one whose cached drawings may carry faulty
 * text rotations; clears `changed`. */
int16_t Oa12HackKnownBrokenSmartArt(oa12_hack_data *data);
/* Repairs the drawing shapes by the rules of the diagram's layout; returns
 * `changed`, cleared first. */
int16_t Oa12HackRepairRotations(oa12_hack_data *data);
/* The shape accessors of the rules; each returns 0 and changes nothing for
 * an index that names no drawing shape, else 1. SetTextRotation: the text
 * is laid out for `degrees`; a `delta` of 1000 gives the text transform the
 * shape's rotation, any other turns it back by `delta` degrees. */
int16_t Oa12HackSetTextRotation(oa12_hack_data *data, uint32_t index, int32_t degrees, int32_t delta);
int16_t Oa12HackSetTextBoxFlag(oa12_hack_data *data, uint32_t index, uint16_t value);
int16_t Oa12HackSetTextFlag(oa12_hack_data *data, uint32_t index);

#ifdef __cplusplus
}

static_assert(offsetof(Oa12DiagramLayoutNode, hierBranch) + 4 - offsetof(Oa12DiagramLayoutNode, colorLabelId) == 28,
              "the layout node's host payload is seven words");
static_assert(offsetof(Oa12DiagramPoint, custSzY) + 4 - offsetof(Oa12DiagramPoint, customFlags) == 48,
              "the custom prSet block is 48 bytes");
#endif

#endif
