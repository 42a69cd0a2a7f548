#pragma once
// The rows of a fault matrix: every request kind of a table against every fault of the
// counterpart, one data row "request, fault" each.
#include "counterpart/Counterpart.h"

#include <QByteArray>
#include <QString>
#include <QTest>

#include <utility>

Q_DECLARE_METATYPE(tovan::counterpart::Fault::Kind)

namespace tovan::testing {

struct FaultRequest {
    const char *name;
    const char *path;   // the request's path at the counterpart, where the fault is injected
};

inline constexpr std::pair<const char *, counterpart::Fault::Kind> kFaultKinds[] = {
    {"delay", counterpart::Fault::Kind::Delay},
    {"reset before the body", counterpart::Fault::Kind::ResetBeforeBody},
    {"reset during the body", counterpart::Fault::Kind::ResetDuringBody},
    {"500", counterpart::Fault::Kind::HttpStatus},
    {"empty body", counterpart::Fault::Kind::EmptyBody},
    {"garbage", counterpart::Fault::Kind::Garbage},
    {"byte-order mark", counterpart::Fault::Kind::Bom},
    {"redirect loop", counterpart::Fault::Kind::RedirectLoop},
};

// The columns "request", "path" and "fault", and a row per request and fault.
template <typename Requests>
void AddFaultCells(const Requests &requests) {
    QTest::addColumn<QString>("request");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<counterpart::Fault::Kind>("fault");
    for (const FaultRequest &r : requests)
        for (const auto &[name, kind] : kFaultKinds)
            QTest::addRow("%s, %s", r.name, name) << QString::fromLatin1(r.name) << QByteArray(r.path) << kind;
}

}  // namespace tovan::testing
