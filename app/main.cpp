/*
 * Gives the program its entry point, which creates and runs CVelmorApp.
 */
#include "app/velmor_app.h"

wxIMPLEMENT_APP(CVelmorApp);
