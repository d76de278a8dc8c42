// A program that calls nothing: linked with the engine's library whole, its
// link map shows what the engine's own code pulls in from the layers below
// (tests/layers/engine_link_test.cpp).
int main() { return 0; }
