/* O12 helpers: the XML tag stack and element skipping, number and wide-string
 * conversions, and the decryption of encrypted packages. */
#ifndef QV_O12_H
#define QV_O12_H

#include <stdint.h>

#include "runtime.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Tag stack and element skipping ---- */

/* The elements that a reader has open: each start tag is pushed, each end tag
 * popped against the top entry. Set up as a zero-filled record with topIndex
 * -1. The block grows ten entries at a time and stays locked until
 * O12DestroyTagStack. */
typedef struct O12TagStack {
  int32_t topIndex;        /* -1 when empty */
  uint32_t entryCapacity;  /* entries the block holds */
  SYSHANDLE entryHandle;   /* 0 until the first push */
  XmlTagRecord *entries;   /* the locked block */
} O12TagStack;

/* Pushes a copy of the tag record: 0, or -102 when the block cannot be
 * allocated, grown or locked (the stack is then as it was). */
int16_t O12TagStackPush(const XmlTagRecord *tag, O12TagStack *stack);
/* Pops the top entry when the end tag closes it (same registration key and
 * element id): 0; 15 on an empty stack; 9 when it does not match. */
int16_t O12TagStackPop(const XmlTagRecord *tag, O12TagStack *stack);
/* Empties the stack and keeps its block. */
void O12TagStackReset(O12TagStack *stack);
/* Frees the block; the record is left empty (topIndex -1, no block). */
void O12DestroyTagStack(O12TagStack *stack);
/* Reads and discards events until the element whose start tag is on top of
 * the stack has been closed: 0, or the first failing status of the reader,
 * a push or a pop. */
int16_t O12SkipTag(UTXMLReader *reader, O12TagStack *stack);
/* O12SkipTag that also hands back the reader's input position before and
 * after the skip (low 32 bits); either address may be null. */
int16_t O12SkipTagReturningExtents(UTXMLReader *reader, O12TagStack *stack, uint32_t *startPosition,
                                   uint32_t *endPosition);

/* ---- Number and wide-string conversions ---- */

/* ---- Decryption of encrypted packages ---- */

#ifdef __cplusplus
}
#endif

#endif
