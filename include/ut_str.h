#ifndef QV_UT_STR_H
#define QV_UT_STR_H

#endif
