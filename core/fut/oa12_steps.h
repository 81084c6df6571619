// Steps of shape output and teardown that live in the modules of fills,
// lines, text, paths, tables and pictures, for the shape and context modules
// that call them.
#ifndef QV_OA12_STEPS_H
#define QV_OA12_STEPS_H

#include "oa12_context.h"
#include "oa12_fill.h"
#include "oa12_frame.h"
#include "oa12_line.h"
#include "oa12_path.h"
#include "oa12_text.h"

// The table step of shape output, for a shape with a table kind block.
void oa12OutputTable(Oa12Shape *shape, Oa12Context *context, HostFunctionTable *table);
// The media location and the picture steps of shape output.
void oa12OutputMedia(Oa12Shape *shape, Oa12Context *context, HostFunctionTable *table);
void oa12OutputPicture(Oa12Shape *shape, Oa12Context *context, HostFunctionTable *table);
// Frees what a locked table kind block owns (the block itself stays).
void oa12DestroyTableContent(void *table);
// The table of a graphic frame: makes the shape's table kind block (a
// zero-filled table whose style index is -1; 30 when it cannot be made) and
// reads a:tbl, just pushed, through its end tag into it.
int16_t oa12ParseTableBlock(UTXMLReader *reader, Oa12Shape *shape, Oa12Context *context);
// Frees what a shape's kind block owns, by the shape's kind, and the block.
void oa12DestroyKindBlock(Oa12Shape *shape);
// Destroys every table style of the context and frees the array.
void oa12DestroyTableStyles(Oa12Context *context);

#endif
