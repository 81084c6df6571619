#ifndef QV_UT_ZIP_H
#define QV_UT_ZIP_H

#endif
