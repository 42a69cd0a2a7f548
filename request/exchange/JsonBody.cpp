#include "request/exchange/JsonBody.h"

#include <nlohmann/json.hpp>

namespace tovan {

QByteArray Body(const std::vector<BodyField> &fields) {
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    for (const auto &[key, value] : fields) body[key] = value.toStdString();
    return QByteArray::fromStdString(body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

}  // namespace tovan
