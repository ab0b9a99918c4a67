#pragma once

#include <QWidget>

class QLabel;

namespace tavrio {

// The step list on the left of every wizard page: the four steps with their comments, white
// text on a dark panel, the current step in bold.
class TWizardStepImage : public QWidget {
    Q_OBJECT

public:
    // `current` is the 1-based step shown in bold.
    explicit TWizardStepImage(int current, QWidget* parent = nullptr);
};

}  // namespace tavrio
