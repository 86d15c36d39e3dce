#include <lang/Globals.h>

namespace lang
{

// Constant-initialised: every slot is null before any dynamic initialisation runs.
GlobalStorage GlobalStorage::sm_instance = {{nullptr, nullptr, nullptr, nullptr}};

} // lang
