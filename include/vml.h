/* Legacy VML drawings as the DrawingML core sees them: the host-owned handle
 * and the reads of one cached shape that an OLE or legacy-drawing frame
 * names. */
#ifndef QV_VML_H
#define QV_VML_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Four host-owned words; the first holds the VML reader's state. */
typedef struct VMLHandle {
  uint64_t state;
  uint64_t frameRecord;
  uint64_t resultPosition;
  uint64_t resultFlags;
} VMLHandle;

/* Mode of VMLFilePrepDrawing in which the caller opens and closes the object. */
#define VML_PREP_EMBEDDED 2u

/* Finds a cached shape by its id in a drawing; 15 bad arguments, 25 none. */
int16_t VMLFileGetDrawingInfo(VMLHandle *handle, uint32_t *shapeIndex, void **shapeRecord, int32_t drawingIndex,
                              const uint16_t *shapeId);
/* Arms the next read of a cached shape; 15 without a state or for index -1. */
int16_t VMLFilePrepDrawing(VMLHandle *handle, int32_t shapeIndex, uint32_t mode);
/* Reads and outputs the next block of the shape; *finished becomes nonzero
 * when the shape is complete. */
int16_t VMLFileReadDrawing(VMLHandle *handle, uint32_t shapeIndex, uint16_t drawingIndex, uint32_t zero1,
                           uint32_t zero2, uint16_t *finished);

#ifdef __cplusplus
}
#endif

#endif
