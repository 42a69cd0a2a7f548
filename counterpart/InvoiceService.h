#pragma once
// The invoice service: registration of invoice QR tickets (the scrambled `rsg` link), the
// customer's page behind the QR code, the record actions (red reversal, push, extension,
// void, e-mail), the PDF files, and the invoice list and search of the terminal's page.
// Records move through the states -1 (QR printed), 0 (scanned), 3 (issued), 4 (reversed),
// -3 (voided) and 5 (failed).
#include <map>
#include <optional>
#include <string>

#include "counterpart/ServiceContext.h"

namespace tovan::counterpart {

// The facts a link carries: "s=<company>S<shop>&t=<amount>&b=<order>[&m=<date>][&r=<remark>][&f=<kind>]".
struct InvoiceLink {
    std::string companyId, shopId, amount, order, expires, remark, kind;
};

class InvoiceService {
public:
    explicit InvoiceService(ServiceContext &context) : context_(context) {}

    std::optional<InvoiceLink> DecodeLink(const std::string &rsg);

    std::string Register(const std::string &rsg, const std::string &userId);   // FPprint(New).php
    // The customer's page behind the QR code; `title` (from the page's form) issues the invoice.
    std::string CustomerPage(const std::string &rsg, const std::string &title);
    std::string Action(const std::string &endpoint, const std::string &bodyBytes);   // api/, sendfpB, FPdelay, FPemail
    // The PDF of an issued invoice, or nothing.
    std::optional<std::string> Pdf(const std::string &companyId, const std::string &order);

private:
    ServiceContext &context_;
};

std::string InvoiceList(ServiceContext &c, const Params &p);     // fkfsbill with fkid "fp"
std::string InvoiceSearch(ServiceContext &c, const Params &p);   // fkfsbill with fkid "js1" .. "js4"

}  // namespace tovan::counterpart
