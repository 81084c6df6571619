#ifndef QV_UT_IO_H
#define QV_UT_IO_H

#endif
