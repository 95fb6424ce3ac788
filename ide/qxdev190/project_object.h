// project_object.h - the project object of a target's application: a project entry of a library, opened to be
// run, debugged or asked whether it can be published.
#pragma once

#include <qxdev190.h>

namespace qxdev {

// A new project object for the target whose application object this is, referenced for the caller.
// E_NOINTERFACE when the object is not the application of a context record (it is no service container that
// answers one), E_OUTOFMEMORY.
HRESULT CreateProjectObject(IUnknown* application, IQX_DevProject** out);

}  // namespace qxdev
