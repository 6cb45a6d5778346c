/*
 * Passes the command line unchanged to quendrixMain, whose result becomes the exit status.
 */
#include "player/app/quendrixapplication.h"

int main(int argc, char** argv)
{
    return quendrixMain(argc, argv);
}
