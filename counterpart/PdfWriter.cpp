/*
 * Builds the whole PDF as one string: the text goes into a content stream, that stream into the
 * fourth of five fixed objects, and the byte offsets noted while appending become the
 * cross-reference table.
 */
#include "counterpart/PdfWriter.h"

#include <cstdio>

namespace tovan::counterpart {

namespace {

std::string Escaped(const std::string &line) {
    std::string out;
    for (unsigned char c : line) {
        if (c == '(' || c == ')' || c == '\\') out += '\\';
        out += c >= 32 && c < 127 ? static_cast<char>(c) : '?';
    }
    return out;
}

}  // namespace

std::string MakePdf(const std::vector<std::string> &lines) {
    std::string content = "BT /F1 14 Tf 50 780 Td 18 TL\n";
    for (const auto &line : lines) content += "(" + Escaped(line) + ") Tj T*\n";
    content += "ET\n";
    // The references such as "4 0 R" rely on position: element i is written as object i + 1.
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R "
        "/Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    std::string pdf = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t offset : offsets) {
        char entry[24];
        // A cross-reference entry must be exactly 20 bytes, hence the space before the newline;
        // object 1 gives "0000000009 00000 n ".
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
        pdf += entry;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

}  // namespace tovan::counterpart
