#ifndef QV_UT_XML_H
#define QV_UT_XML_H

#endif
