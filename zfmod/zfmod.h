/*
 * zfmod: signed request URLs of the payment service for cash-register programs.
 *
 * Every export stores its result into *result: a text made by the library, laid out as a
 * 32-bit reference count (1), a 32-bit length in bytes, the bytes and a NUL; the pointer
 * points at the first byte. A text already in the slot (made by this library, or a constant
 * with count -1) is released first, so the slot must hold NULL or such a text. An empty
 * result is NULL. Release results with zfmod_release.
 *
 * Arguments are NUL-terminated GBK texts (NULL = empty) and are not modified. `base` is
 * the service base ("http://host/Zfmod/"); NULL or empty uses the default base, the
 * service host of zfmod.ini (beside the library, or the file named by ZFMOD_DEPLOY)
 * followed by "/Zfmod/". Any failure (for example an amount that is not a number) leaves
 * NULL in the slot. A payment or refund amount (`total`, `refund_amount`) whose fen value is
 * below 1 (0, -5, 0.001) fails the same way. Every export may be called from many threads
 * at once.
 */
#ifndef ZFMOD_H
#define ZFMOD_H

#ifdef __cplusplus
extern "C" {
#endif

typedef const char *zfmod_text;

void echo(char **result, zfmod_text text);
void GetFkfsBillUrlstr(char **result, zfmod_text base, zfmod_text from_date, zfmod_text to_date, zfmod_text type,
                       zfmod_text payment_method_id, zfmod_text company_id, zfmod_text shop_id, zfmod_text operator_id,
                       zfmod_text flag);
void UpdateAllBillUrlstr(char **result, zfmod_text base, zfmod_text from_date, zfmod_text to_date, zfmod_text type,
                         zfmod_text merchant_id, zfmod_text shop_id);
void GetSaveJB(char **result, zfmod_text base, zfmod_text company_id, zfmod_text shop_id, zfmod_text handover_id,
               zfmod_text remark, zfmod_text handover_date, zfmod_text total_amount, zfmod_text total_count);
void GetNewJB(char **result, zfmod_text base, zfmod_text company_id, zfmod_text shop_id, zfmod_text operator_id,
              zfmod_text user_name, zfmod_text remark);
void GetFkfspay(char **result, zfmod_text base, zfmod_text body, zfmod_text order_no, zfmod_text user_id,
                zfmod_text shop_id, zfmod_text company_id, zfmod_text total, zfmod_text payment_method_id);
void GetAlirefund(char **result, zfmod_text base, zfmod_text trade_no, zfmod_text merchant_order_no,
                  zfmod_text refund_amount, zfmod_text merchant_id, zfmod_text operator_id, zfmod_text app_auth_token);
void GetAliQuery(char **result, zfmod_text base, zfmod_text trade_no, zfmod_text merchant_order_no,
                 zfmod_text merchant_id, zfmod_text app_auth_token);
void GetAlibarpay(char **result, zfmod_text base, zfmod_text order_no, zfmod_text auth_code, zfmod_text total,
                  zfmod_text second_amount, zfmod_text shop_id, zfmod_text store_id, zfmod_text user_id,
                  zfmod_text app_id, zfmod_text partner_id, zfmod_text subject, zfmod_text body, zfmod_text goods,
                  zfmod_text app_auth_token);
void GetAlipayBillUrlstr(char **result, zfmod_text base, zfmod_text from_date, zfmod_text to_date, zfmod_text type,
                         zfmod_text merchant_id, zfmod_text shop_id, zfmod_text operator_id, zfmod_text flag);
void GetPaycodeadrUrlstr(char **result, zfmod_text base, zfmod_text product_id, zfmod_text body, zfmod_text total,
                         zfmod_text order_no, zfmod_text merchant_id, zfmod_text shop_id, zfmod_text goods_tag);
void Getversion(char **result, zfmod_text base, zfmod_text edition);
void GetCloseUrlstr(char **result, zfmod_text base, zfmod_text order_no, zfmod_text merchant_id);
void GetReverseUrlstr(char **result, zfmod_text base, zfmod_text transaction_id, zfmod_text order_no,
                      zfmod_text merchant_id);
void GetUpdateusers(char **result, zfmod_text base, zfmod_text user_id, zfmod_text password, zfmod_text user_name,
                    zfmod_text level, zfmod_text company_id, zfmod_text shop_id, zfmod_text contact_tel,
                    zfmod_text flag);
void GetChangeusers(char **result, zfmod_text base, zfmod_text user_id, zfmod_text old_password,
                    zfmod_text new_password, zfmod_text flag);
void UpdateBillUrlstr(char **result, zfmod_text base, zfmod_text from_date, zfmod_text to_date, zfmod_text type,
                      zfmod_text merchant_id, zfmod_text shop_id);
void GetVipbillUrlstr(char **result, zfmod_text base, zfmod_text from_date, zfmod_text to_date, zfmod_text type,
                      zfmod_text merchant_id, zfmod_text shop_id, zfmod_text app_id, zfmod_text flag);
void GetpayBillUrlstr(char **result, zfmod_text base, zfmod_text from_date, zfmod_text to_date, zfmod_text type,
                      zfmod_text merchant_id, zfmod_text shop_id, zfmod_text operator_id, zfmod_text flag);
void GetBillstrUrlstr(char **result, zfmod_text base, zfmod_text date, zfmod_text type, zfmod_text merchant_id,
                      zfmod_text shop_id);
void Getloginusers(char **result, zfmod_text base, zfmod_text user_id, zfmod_text password, zfmod_text flag);
void GetBillUrlstr(char **result, zfmod_text base, zfmod_text date, zfmod_text type, zfmod_text merchant_id,
                   zfmod_text shop_id);
void GetVipRefundUrlstr(char **result, zfmod_text base, zfmod_text order_no, zfmod_text merchant_id,
                        zfmod_text shop_id, zfmod_text user_id);
void GetShopcodeUrlstr(char **result, zfmod_text base, zfmod_text pay_url, zfmod_text sub_app_id, zfmod_text shop,
                       zfmod_text merchant_key, zfmod_text merchant_number);
void GetPaycodeUrlstr(char **result, zfmod_text base, zfmod_text product_id, zfmod_text body, zfmod_text total,
                      zfmod_text order_no, zfmod_text merchant_id, zfmod_text shop_id, zfmod_text goods_tag);
void GetRefundUrlstr(char **result, zfmod_text base, zfmod_text transaction_id, zfmod_text order_no,
                     zfmod_text merchant_id, zfmod_text total, zfmod_text refund_amount, zfmod_text shop_id,
                     zfmod_text user_id);
void GetQueryUrlstr(char **result, zfmod_text base, zfmod_text transaction_id, zfmod_text order_no,
                    zfmod_text merchant_id);
void GetPayUrlstr(char **result, zfmod_text base, zfmod_text auth_code, zfmod_text body, zfmod_text total,
                  zfmod_text merchant_id, zfmod_text order_no, zfmod_text shop_id, zfmod_text goods_tag);

/* Releases a text that an export stored (NULL and constants with count -1 are left alone). */
void zfmod_release(char *text);

#ifdef __cplusplus
}
#endif

#endif
