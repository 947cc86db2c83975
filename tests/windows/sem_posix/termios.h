// Stands in for a POSIX header on the include path of the check that no
// file of the Windows build includes one (.ci/run).
#error "a POSIX header in the Windows build: termios.h"
