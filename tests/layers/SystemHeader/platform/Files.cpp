#include "Files.h"
#include <sys/stat.h>
#include <unistd.h>
