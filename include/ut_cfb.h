#ifndef QV_UT_CFB_H
#define QV_UT_CFB_H

#endif
