// Steps of shape output and teardown that live in the modules of fills,
// lines, text, paths, tables, pictures, themes and reader slots. Until a
// module provides its own definition, oa12_pending_steps.cpp gives each the
// least behaviour (as weak definitions, which the module's own replace).
#ifndef QV_OA12_STEPS_H
#define QV_OA12_STEPS_H

#include "oa12_context.h"

extern "C" {
void Oa12OutputHyperlink(Oa12Hyperlink *link, Oa12Context *context, HostFunctionTable *table);
void Oa12OutputLine(const Oa12Line *line, Oa12Context *context, HostFunctionTable *table);
void Oa12OutputFill(const Oa12Fill *fill, Oa12Context *context, HostFunctionTable *table);
void Oa12OutputPath(Oa12Shape *shape, Oa12Path *path, HostFunctionTable *table);
void Oa12OutputShapeText(Oa12Shape *shape, Oa12Context *context, HostFunctionTable *table);

void Oa12DestroyFill(Oa12Fill *fill);
void Oa12DestroyHyperlink(Oa12Hyperlink *link);
void Oa12DestroyAVList(Oa12Array *list);
void Oa12DestroyPointList(Oa12PointList *points);
void Oa12DestroyTextData(Oa12TextData *text);
int16_t Oa12DestroyVideo(Oa12Video *video);
}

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
// Destroys every table style of the context and frees the array.
void oa12DestroyTableStyles(Oa12Context *context);

#endif
