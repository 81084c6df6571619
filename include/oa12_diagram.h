/* Diagrams as the DrawingML core sees them: the diagram record of a diagram
 * graphic frame, the group entries of its drawing, and their operations. */
#ifndef QV_OA12_DIAGRAM_H
#define QV_OA12_DIAGRAM_H

#include <stdint.h>

#include "oa12_context.h"
#include "oa12_records.h"

#ifdef __cplusplus
extern "C" {
#endif

/* One group of a cached drawing; it owns two native buffers and a fill. */
typedef struct Oa12Group {
  uint32_t flags;
  int32_t parent;
  int32_t first;
  int32_t last;
  SYSHANDLE buffers[2];
  Oa12Xfrm xfrm;
  Oa12Fill fill;
} Oa12Group;

/* The kind block of a diagram shape: the groups and shapes of its cached
 * drawing. */
typedef struct Oa12DiagramRecord {
  uint32_t diagramFlags;
  uint32_t objectId;
  Oa12Array drawingGroups; /* of Oa12Group */
  Oa12Array drawingShapes; /* of Oa12Shape */
} Oa12DiagramRecord;

/* Reads the parts that dgm:relIds (just pushed) names into a locked, newly
 * allocated record, through the element's end tag. */
int16_t Oa12ParseDiagram(UTXMLReader *reader, Oa12DiagramRecord *diagram, Oa12Context *context);
/* Outputs a parsed diagram; called with the locked kind block. */
int16_t Oa12OutputDiagram(Oa12DiagramRecord *diagram, Oa12Context *context, HostFunctionTable *table);
/* Frees everything the record owns. */
void Oa12DestroyDiagram(Oa12DiagramRecord *diagram);

#ifdef __cplusplus
}
#endif

#endif
