// build/qorm: for now it starts and ends at once; the session and the program
// are wired in as their layers land.
int main() { return 0; }
