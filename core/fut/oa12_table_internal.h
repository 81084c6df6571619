// Library-internal pieces shared by the table, table-style and table output
// modules.
#ifndef QV_OA12_TABLE_INTERNAL_H
#define QV_OA12_TABLE_INTERNAL_H

#include "oa12_context.h"
#include "oa12_table.h"

// Builds built-in style `number` (1 to 61) into a zero-filled style from the
// current theme.
void oa12BuildTableStyle(uint32_t number, Oa12TableStyle *style, Oa12Context *context);

#endif
