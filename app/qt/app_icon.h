// The application icon, painted rather than loaded so that it is sharp at every size.
#pragma once

#include <QIcon>
#include <QPixmap>

namespace vantrel {

QPixmap applicationIconPixmap(int size);
QIcon applicationIcon();

}  // namespace vantrel
