// An independent Modbus TCP server (the npm package modbus-serial) for the
// plant link's loopback tests. It holds the input register values it is given
// and prints every holding register that a client writes.
//
// usage: node modbus-serial-server.js PORT V0 V1 ... (input registers 0.., signed 16-bit)
// prints "ready" once it listens, then "holding ADDRESS VALUE" for each write.

"use strict";

const ModbusRTU = require("modbus-serial");

const port = Number(process.argv[2]);
const input = process.argv.slice(3).map(Number);
const holding = new Array(16).fill(0);

function inRange(table, address) {
    if (address < 0 || address >= table.length) {
        throw { modbusErrorCode: 2, msg: "illegal data address" };
    }
}

const vector = {
    getInputRegister(address) {
        inRange(input, address);
        return input[address] & 0xffff;
    },
    getHoldingRegister(address) {
        inRange(holding, address);
        return holding[address];
    },
    setRegister(address, value) {
        inRange(holding, address);
        holding[address] = value;
        process.stdout.write(`holding ${address} ${value}\n`);
    },
};

const server = new ModbusRTU.ServerTCP(vector, { host: "127.0.0.1", port, unitID: 1 });
server.on("initialized", () => process.stdout.write("ready\n"));
server.on("serverError", (error) => {
    process.stderr.write(`modbus-serial-server: ${error}\n`);
    process.exit(1);
});
// The test ends this server by closing its standard input or by a signal.
process.stdin.on("end", () => process.exit(0));
process.stdin.resume();
