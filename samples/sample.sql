-- A small shop: the sample database the run script builds beside the program.
CREATE TABLE customers (
    id INTEGER PRIMARY KEY,
    name VARCHAR(40) NOT NULL,
    city VARCHAR(30),
    joined DATE
);
CREATE TABLE products (
    id INTEGER PRIMARY KEY,
    name VARCHAR(40) NOT NULL,
    price DOUBLE,
    in_stock INTEGER
);
CREATE TABLE orders (
    id INTEGER PRIMARY KEY,
    customer_id INTEGER REFERENCES customers(id),
    product_id INTEGER REFERENCES products(id),
    amount INTEGER,
    ordered DATE
);
CREATE VIEW order_totals AS
    SELECT o.id, c.name AS customer, p.name AS product, o.amount * p.price AS total
    FROM orders o JOIN customers c ON c.id = o.customer_id JOIN products p ON p.id = o.product_id;

INSERT INTO customers VALUES (1, 'Smith', 'Leeds', '2025-03-14');
INSERT INTO customers VALUES (2, 'Okafor', 'Lagos', '2025-07-02');
INSERT INTO customers VALUES (3, 'Lindqvist', 'Uppsala', '2026-01-20');
INSERT INTO customers VALUES (4, 'Moreau', 'Lyon', '2026-05-09');

INSERT INTO products VALUES (1, 'Desk lamp', 24.5, 12);
INSERT INTO products VALUES (2, 'Notebook', 3.2, 250);
INSERT INTO products VALUES (3, 'Fountain pen', 41.0, 8);
INSERT INTO products VALUES (4, 'Paper clips (100)', 1.15, 500);
INSERT INTO products VALUES (5, 'Stapler', 12.5, 30);

INSERT INTO orders VALUES (1, 1, 1, 2, '2026-02-01');
INSERT INTO orders VALUES (2, 1, 2, 10, '2026-02-01');
INSERT INTO orders VALUES (3, 2, 3, 1, '2026-03-17');
INSERT INTO orders VALUES (4, 3, 4, 5, '2026-04-22');
INSERT INTO orders VALUES (5, 4, 5, 1, '2026-06-30');
INSERT INTO orders VALUES (6, 2, 2, 4, '2026-07-04');
