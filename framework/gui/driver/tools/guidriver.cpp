#include "framework/gui/driver/udriver.h"

// Scenes come from the code linked in with the driver.
int main(int argc, char** argv)
{
    return UDriver::main(argc, argv);
}
