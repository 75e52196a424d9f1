// Start of the program: the application object and the main window.
#pragma once

int mavrellMain(int argc, char **argv);

class FrmMain;
// The program's loop, with the main window w loaded and shown; returns the program's
// exit status. Ended by a quit signal (a logout, a shutdown), it keeps what closing the
// window would have kept: the main window's and the player window's settings files.
int runProgramLoop(FrmMain &w);
