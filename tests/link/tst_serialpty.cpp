// Nothing runs here; main falls off its end and returns 0.
int main(){}
