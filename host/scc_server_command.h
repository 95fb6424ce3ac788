// scc_server_command.h - "orvanta scc-server": makes a server folder for the SCC provider and registers it.
#pragma once

// argv[1] is "scc-server". Returns the program's exit code.
int RunSccServerCommand(int argc, char** argv);
