// SPDX-License-Identifier: MIT
// What accessibility tools see of a TextView: an editable, multi-line text
// with its whole text, the caret and the selection, as they see Qt's own
// text boxes.
#pragma once

// Makes Qt's accessibility answer for every TextView; called by the view.
void InstallAccessibleTextView();
