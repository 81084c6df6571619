#ifndef QV_UT_CRYPTO_H
#define QV_UT_CRYPTO_H

#endif
