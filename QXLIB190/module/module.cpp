// module.cpp - what only the shared library holds: its code comes from the object library.
