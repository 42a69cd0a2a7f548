#pragma once
// Which connection carried a request: the local ports of this process's established TCP
// connections to a port on loopback, from the kernel's own table.
#include <QFile>
#include <QList>
#include <QSet>

namespace tovan::testing {

inline QSet<int> ConnectionsTo(int serverPort) {
    QSet<int> ports;
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return ports;
    table.readLine();
    while (!table.atEnd()) {
        const QList<QByteArray> fields = table.readLine().simplified().split(' ');
        if (fields.size() < 4 || fields[3] != "01")
            continue;
        if (fields[2].split(':').value(1).toInt(nullptr, 16) == serverPort)
            ports.insert(fields[1].split(':').value(1).toInt(nullptr, 16));
    }
    return ports;
}

}  // namespace tovan::testing
