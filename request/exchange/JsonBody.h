#pragma once
// The one-line JSON bodies the member, benefit and invoice services read.
#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

namespace tovan {

using BodyField = std::pair<const char *, QString>;

// One line without spaces, the members in the given order, every value a JSON string escaped as
// JSON requires (text that is no UTF-8 is replaced, never dropped).
QByteArray Body(const std::vector<BodyField> &fields);

}  // namespace tovan
