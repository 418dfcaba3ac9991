// An empty main: it runs no checks and returns 0.
int main(){}
