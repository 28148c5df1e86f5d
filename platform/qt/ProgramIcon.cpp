// The program's icon from the XPM that is also installed for the desktop.
#include "ProgramIcon.h"

#include "zamblix.xpm"

namespace widgets {

QPixmap ProgramIcon() { return QPixmap(zamblix_xpm); }

}  // namespace widgets
