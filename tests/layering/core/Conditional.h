// Conditional compilation outside the bindings: check-layers must refuse.
#pragma once
#ifdef SOMETHING
#endif
