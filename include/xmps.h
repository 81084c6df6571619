/* XMP metadata packets: every property of the packet's RDF descriptions
 * reported to the host as a named text property. */
#ifndef QV_XMPS_H
#define QV_XMPS_H

#include <stdint.h>

#include "host.h"
#include "runtime.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The state of one XMPSPutDocPropsImp call. */
typedef struct XMPSContext XMPSContext;

/* Reads the XMP packet that `stream` is positioned at and reports it. */
int16_t XMPSPutDocPropsImp(HIOFILE stream, const HostFunctionTable *table, HostWord hostWord1, HostWord hostWord2);

/* Reports the attributes of the element whose start tag was just read. */
int16_t XMPSPutElementAttrs(UTXMLReader *reader, const XmlTagRecord *tag, XMPSContext *context);

#ifdef __cplusplus
}
#endif

#endif
