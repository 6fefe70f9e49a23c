/*
 * Makes the exit code of TallyvoxMain that of the process.
 */
#include "app/Tallyvox_Program.h"

int main(int argc, char **argv)
{
    return TallyvoxMain(argc, argv);
}
