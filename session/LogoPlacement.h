#pragma once

#include "platform/ProgramFolder.h"

#include <QPoint>

#include <optional>

namespace tovan {

// Where the floating logo stands, kept in xy.kvx (line 1 left, line 2 top).
class LogoPlacement {
public:
    explicit LogoPlacement(ProgramFolder folder) : folder_(std::move(folder)) {}

    // The saved position; screen width − 250 and top 200 when the file is missing, empty or not numeric.
    QPoint Load(int screenWidth) const;

    // Writes the position when it differs from the one written last (or always, when asked).
    void Save(QPoint position, bool always = false);

private:
    ProgramFolder folder_;
    std::optional<QPoint> lastWritten_;
};

}  // namespace tovan
