// The program does nothing and exits with 0, which counts as success.
int main(){}
