// The program: one application object for the whole run.
#include "app/brindlex_app.h"

wxIMPLEMENT_APP(CBrindlexApp);
