#include "Files.h"
#include <cstdio>
#include <string>
#include <sys/stat.h>
