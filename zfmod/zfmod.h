/*
 * zfmod: signed request URLs of the payment service for cash-register programs
 * (libzfmod.so on Linux, zfmod.dll on Windows).
 *
 * Every export stores its result into *result: a text made by the library, laid out as a
 * 32-bit reference count (1), a 32-bit length in bytes, the bytes and a NUL; the pointer
 * points at the first byte. A text already in the slot (made by this library, or a constant
 * with count -1) is released first, so the slot must hold NULL or such a text. An empty
 * result is NULL. Release results with zfmod_release. On Windows the texts come from the
 * process heap: a host may also release a result with HeapFree(GetProcessHeap(), 0, text - 8),
 * the start of its block.
 *
 * Arguments are NUL-terminated GBK texts (NULL = empty) and are not modified. `base` is
 * the service base ("http://host/Zfmod/"); NULL or empty uses the default base, the
 * service host of zfmod.ini (beside the library, or the file named by ZFMOD_DEPLOY)
 * followed by "/Zfmod/". Any failure (for example an amount that is not a number) leaves
 * NULL in the slot. A payment or refund amount (`total`, `refund_amount`) whose fen value is
 * below 1 (0, -5, 0.001) fails the same way. Every export may be called from many threads
 * at once.
 *
 * On 32-bit Windows every export is __stdcall (the callee removes the arguments) and is
 * exported by its plain name; the ordinals run from 1 (echo) to 28 (GetPayUrlstr) in the
 * order below, zfmod_release is 29.
 */
#ifndef ZFMOD_H
#define ZFMOD_H

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32) && !defined(_WIN64)
#define ZFMOD_CALL __stdcall
#else
#define ZFMOD_CALL
#endif

typedef const char *zfmod_text;

void ZFMOD_CALL echo(char **result, zfmod_text text);
void ZFMOD_CALL GetFkfsBillUrlstr(char **result, zfmod_text base, zfmod_text from_date, zfmod_text to_date,
                                  zfmod_text type, zfmod_text payment_method_id, zfmod_text company_id,
                                  zfmod_text shop_id, zfmod_text operator_id, zfmod_text flag);
void ZFMOD_CALL UpdateAllBillUrlstr(char **result, zfmod_text base, zfmod_text from_date, zfmod_text to_date,
                                    zfmod_text type, zfmod_text merchant_id, zfmod_text shop_id);
void ZFMOD_CALL GetSaveJB(char **result, zfmod_text base, zfmod_text company_id, zfmod_text shop_id,
                          zfmod_text handover_id, zfmod_text remark, zfmod_text handover_date, zfmod_text total_amount,
                          zfmod_text total_count);
void ZFMOD_CALL GetNewJB(char **result, zfmod_text base, zfmod_text company_id, zfmod_text shop_id,
                         zfmod_text operator_id, zfmod_text user_name, zfmod_text remark);
void ZFMOD_CALL GetFkfspay(char **result, zfmod_text base, zfmod_text body, zfmod_text order_no, zfmod_text user_id,
                           zfmod_text shop_id, zfmod_text company_id, zfmod_text total, zfmod_text payment_method_id);
void ZFMOD_CALL GetAlirefund(char **result, zfmod_text base, zfmod_text trade_no, zfmod_text merchant_order_no,
                             zfmod_text refund_amount, zfmod_text merchant_id, zfmod_text operator_id,
                             zfmod_text app_auth_token);
void ZFMOD_CALL GetAliQuery(char **result, zfmod_text base, zfmod_text trade_no, zfmod_text merchant_order_no,
                            zfmod_text merchant_id, zfmod_text app_auth_token);
void ZFMOD_CALL GetAlibarpay(char **result, zfmod_text base, zfmod_text order_no, zfmod_text auth_code,
                             zfmod_text total, zfmod_text second_amount, zfmod_text shop_id, zfmod_text store_id,
                             zfmod_text user_id, zfmod_text app_id, zfmod_text partner_id, zfmod_text subject,
                             zfmod_text body, zfmod_text goods, zfmod_text app_auth_token);
void ZFMOD_CALL GetAlipayBillUrlstr(char **result, zfmod_text base, zfmod_text from_date, zfmod_text to_date,
                                    zfmod_text type, zfmod_text merchant_id, zfmod_text shop_id, zfmod_text operator_id,
                                    zfmod_text flag);
void ZFMOD_CALL GetPaycodeadrUrlstr(char **result, zfmod_text base, zfmod_text product_id, zfmod_text body,
                                    zfmod_text total, zfmod_text order_no, zfmod_text merchant_id, zfmod_text shop_id,
                                    zfmod_text goods_tag);
void ZFMOD_CALL Getversion(char **result, zfmod_text base, zfmod_text edition);
void ZFMOD_CALL GetCloseUrlstr(char **result, zfmod_text base, zfmod_text order_no, zfmod_text merchant_id);
void ZFMOD_CALL GetReverseUrlstr(char **result, zfmod_text base, zfmod_text transaction_id, zfmod_text order_no,
                                 zfmod_text merchant_id);
void ZFMOD_CALL GetUpdateusers(char **result, zfmod_text base, zfmod_text user_id, zfmod_text password,
                               zfmod_text user_name, zfmod_text level, zfmod_text company_id, zfmod_text shop_id,
                               zfmod_text contact_tel, zfmod_text flag);
void ZFMOD_CALL GetChangeusers(char **result, zfmod_text base, zfmod_text user_id, zfmod_text old_password,
                               zfmod_text new_password, zfmod_text flag);
void ZFMOD_CALL UpdateBillUrlstr(char **result, zfmod_text base, zfmod_text from_date, zfmod_text to_date,
                                 zfmod_text type, zfmod_text merchant_id, zfmod_text shop_id);
void ZFMOD_CALL GetVipbillUrlstr(char **result, zfmod_text base, zfmod_text from_date, zfmod_text to_date,
                                 zfmod_text type, zfmod_text merchant_id, zfmod_text shop_id, zfmod_text app_id,
                                 zfmod_text flag);
void ZFMOD_CALL GetpayBillUrlstr(char **result, zfmod_text base, zfmod_text from_date, zfmod_text to_date,
                                 zfmod_text type, zfmod_text merchant_id, zfmod_text shop_id, zfmod_text operator_id,
                                 zfmod_text flag);
void ZFMOD_CALL GetBillstrUrlstr(char **result, zfmod_text base, zfmod_text date, zfmod_text type,
                                 zfmod_text merchant_id, zfmod_text shop_id);
void ZFMOD_CALL Getloginusers(char **result, zfmod_text base, zfmod_text user_id, zfmod_text password, zfmod_text flag);
void ZFMOD_CALL GetBillUrlstr(char **result, zfmod_text base, zfmod_text date, zfmod_text type, zfmod_text merchant_id,
                              zfmod_text shop_id);
void ZFMOD_CALL GetVipRefundUrlstr(char **result, zfmod_text base, zfmod_text order_no, zfmod_text merchant_id,
                                   zfmod_text shop_id, zfmod_text user_id);
void ZFMOD_CALL GetShopcodeUrlstr(char **result, zfmod_text base, zfmod_text pay_url, zfmod_text sub_app_id,
                                  zfmod_text shop, zfmod_text merchant_key, zfmod_text merchant_number);
void ZFMOD_CALL GetPaycodeUrlstr(char **result, zfmod_text base, zfmod_text product_id, zfmod_text body,
                                 zfmod_text total, zfmod_text order_no, zfmod_text merchant_id, zfmod_text shop_id,
                                 zfmod_text goods_tag);
void ZFMOD_CALL GetRefundUrlstr(char **result, zfmod_text base, zfmod_text transaction_id, zfmod_text order_no,
                                zfmod_text merchant_id, zfmod_text total, zfmod_text refund_amount, zfmod_text shop_id,
                                zfmod_text user_id);
void ZFMOD_CALL GetQueryUrlstr(char **result, zfmod_text base, zfmod_text transaction_id, zfmod_text order_no,
                               zfmod_text merchant_id);
void ZFMOD_CALL GetPayUrlstr(char **result, zfmod_text base, zfmod_text auth_code, zfmod_text body, zfmod_text total,
                             zfmod_text merchant_id, zfmod_text order_no, zfmod_text shop_id, zfmod_text goods_tag);

/* Releases a text that an export stored (NULL and constants with count -1 are left alone). */
void ZFMOD_CALL zfmod_release(char *text);

#ifdef __cplusplus
}
#endif

#endif
