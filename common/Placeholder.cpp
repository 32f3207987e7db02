// Keeps the library non-empty until its first real unit lands.
namespace kyv_common_detail {
int g_placeholder = 0;
}
