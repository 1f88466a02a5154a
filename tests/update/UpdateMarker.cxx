// Writes the path it was started as into the file that UPDATE_TEST_MARKER names.
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    const char* marker = getenv("UPDATE_TEST_MARKER");
    if (!marker || argc < 1)
        return 1;
    FILE* file = fopen(marker, "w");
    if (!file)
        return 1;
    fprintf(file, "%s\n", argv[0]);
    return fclose(file) == 0 ? 0 : 1;
}
