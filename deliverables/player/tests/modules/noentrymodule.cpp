// A module that loads but has no "VSTPluginMain".
extern "C" __attribute__((visibility("default"))) int quendrixNoEntry()
{
    return 1;
}
