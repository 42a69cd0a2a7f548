#pragma once

#include "cashier/MainContext.h"

namespace tovan {

// The place of a page that has not been built yet: it says so and shows nothing else.
class PendingPage : public MainPage {
public:
    explicit PendingPage(const QString &name, QWidget *parent = nullptr);
};

}  // namespace tovan
