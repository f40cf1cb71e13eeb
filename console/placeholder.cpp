namespace console {}
