// SPDX-License-Identifier: MIT
// A line of steps as the tests write them, acted out on a widget: 'text' is
// typed, and any other step is a key as QKeySequence writes it
// ("Shift+Right", "Ctrl+V", "Num+Enter"), unless ownStep takes it first (it
// returns true for a step of the test's own, such as text that arrives).
#pragma once

#include <QString>

#include <functional>

class QWidget;

void ActOut(QWidget* target, const QString& steps, const std::function<bool(const QString&)>& ownStep = {});
