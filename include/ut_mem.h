#ifndef QV_UT_MEM_H
#define QV_UT_MEM_H

#endif
